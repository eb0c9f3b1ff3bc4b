// The training record as one web page: the summary's tables and the five charts inline as
// SVG. It loads nothing from elsewhere and runs no script (its content security policy allows
// neither), and it reads on a phone's width: the charts scale to it, wide tables scroll.
#pragma once
#include <string>
#include <vector>

#include "tools/progress/summary.h"
#include "tools/progress/training_record.h"

namespace progress {

// svgs: the five charts (page_charts), or none when there is no test.
std::string html_page(const TrainingRecord& record, const Summary& summary, const std::vector<std::string>& svgs);

// Text for HTML: & < > " ' as references; control bytes and bytes that are not UTF-8 as \xNN,
// as the terminal shows them, so that any file name shows as some text.
std::string html_text(const std::string& text);

// An SVG document as an element of a page: without its XML declaration, and every id and
// every reference to one given the prefix, so that two charts never share an id (and an id
// met again in the same document a number).
std::string inline_svg(const std::string& svg, const std::string& prefix);

}  // namespace progress
