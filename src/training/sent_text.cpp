/*
 * Holds the one buffer that text generation fills and sending reads.
 */
#include "src/training/sent_text.h"

SentText sent_text;
