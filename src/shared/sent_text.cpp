/*
 * Defines the shared sent text, empty at start with zero positions.
 */
#include "src/shared/sent_text.h"

SentText sent_text;
