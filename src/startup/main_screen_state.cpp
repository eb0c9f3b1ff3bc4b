/*
 * Defines the state objects that the main screen code shares.
 */
#include "src/startup/main_loop.h"
#include "src/startup/main_screen.h"
#include "src/startup/menu.h"

MainScreen main_screen;
MenuState menu_state;
MainLoopState main_loop_state;
