/*
 * Holds the timed test's state, with no block open at program start.
 */
#include "src/training/timed_test_state.h"

TimedTest timed_test;
