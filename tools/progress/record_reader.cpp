/*
 * Turns paths into a list of files, reads them newest first and adds their tests to the record.
 * The callback given to for_each_test filters each test, drops those already seen and counts the
 * characters of the checked ones. Since the first copy met is the one kept, the files must be
 * ordered before any is read. The tests are put in date order at the end.
 */
#include "tools/progress/record_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unordered_set>

#include "pc/visible_text.h"
#include "src/editor/check_positions.h"
#include "tools/progress/copy_document.h"
#include "tools/progress/document_file.h"

namespace progress {

namespace {

bool named_like_document(const char* name) {
    // Longer than four characters, so a file named just ".txt" does not count.
    size_t n = std::strlen(name);
    return n > 4 && strcasecmp(name + n - 4, ".txt") == 0;
}

void skipped(std::FILE* errors, const std::string& name, const std::string& reason, int& count) {
    std::fprintf(errors, "morz-progress: %s: skipped: %s\n", pc::visible_text(name).c_str(), reason.c_str());
    ++count;
}

// The documents a path names: itself, or the *.TXT entries of a directory in name order.
void expand(const std::string& path, std::vector<std::string>& out, std::FILE* errors, int& skips) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        DIR* dir = ::opendir(path.c_str());
        if (dir == nullptr) return skipped(errors, path, std::strerror(errno), skips);
        std::vector<std::string> names;
        while (dirent* e = ::readdir(dir))
            if (named_like_document(e->d_name)) names.push_back(e->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        // Names from the current directory stay bare, "A.TXT" and not "./A.TXT". An empty path
        // fails stat, so back() has a character here.
        std::string prefix = path == "." ? "" : (path.back() == '/' ? path : path + "/");
        for (const std::string& n : names) out.push_back(prefix + n);
    } else {
        out.push_back(path);  // opening it tells what is wrong with it, if anything
    }
}

}  // namespace

int read_training_record(const std::vector<std::string>& paths, const Selection& selection, TrainingRecord& record,
                         std::FILE* errors) {
    int skips = 0;
    std::vector<std::string> files;
    if (paths.empty()) expand(".", files, errors, skips);
    for (const std::string& p : paths) expand(p, files, errors, skips);

    // The newest document first: a test kept in two documents is taken from the later save.
    std::vector<std::pair<int64_t, std::string>> order;
    order.reserve(files.size());
    // std::move is only a cast here; the name is moved out when the pair is built, after
    // modification_time has returned.
    for (std::string& f : files) order.emplace_back(modification_time(f), std::move(f));
    // Stable, so files of equal time keep the order in which they were expanded.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    std::unordered_set<uint64_t> seen;
    std::vector<uint8_t> bytes;
    std::vector<DocumentLine> lines;
    std::string reason;
    for (auto& [mtime, name] : order) {
        if (!read_document_file(name, bytes, reason) || !document_lines(bytes, lines, reason)) {
            skipped(errors, name, reason, skips);
            continue;
        }
        // Taken before the push, so it is the index of this name. Skipped files get no index.
        uint32_t index = uint32_t(record.documents.size());
        record.documents.push_back(name);
        for_each_test(lines, index, [&](const TestRecord& t, uint64_t identity, const std::vector<Position>& positions) {
            // Filtered before the identity is noted, so a test outside the selection is neither
            // remembered nor counted as a duplicate.
            if (!selection.admits(t)) return;
            if (!seen.insert(identity).second) {
                ++record.duplicates;
                return;
            }
            record.tests.push_back(t);
            if (!t.checked) return;
            for (int32_t i = 0; i < t.copied_to; ++i) {
                const Position& p = positions[size_t(i)];
                uint8_t s = check_fold(p.sent);
                CharCounts& c = record.chars[s];
                ++c.sent;
                // sent is already counted, so it equals the right, wrong and missed copies
                // together.
                if (p.right) continue;
                if (typed(p.copy)) {
                    ++c.wrong;
                    // A sent K (75) copied as R (82) counts at 75 * 256 + 82 = 19282.
                    ++record.confusion[s * 256u + check_fold(p.copy)];
                } else {
                    ++c.missed;
                }
            }
        });
    }
    // Tests of the same minute go by document name, since the indices follow modification time.
    // Only tests is reordered, so the indices into documents stay valid.
    std::sort(record.tests.begin(), record.tests.end(), [&](const TestRecord& a, const TestRecord& b) {
        if (a.minute != b.minute) return a.minute < b.minute;
        if (a.document != b.document) return record.documents[a.document] < record.documents[b.document];
        return a.line < b.line;
    });
    return skips;
}

}  // namespace progress
