/*
 * Defines the shared main screen record, whose window handles start at -1.
 */
#include "src/shared/main_screen_state.h"

MainScreen main_screen;
