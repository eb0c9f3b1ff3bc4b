// The FM chip's set-up at start-up and its return to OPL2 mode at exit.
#pragma once

void fm_init();
void fm_shutdown();
