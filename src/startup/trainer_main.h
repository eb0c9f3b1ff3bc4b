// The program entry: start-up in its fixed order, the main loop, shut-down in its fixed order,
// on whatever machine is installed.
#pragma once

// The exit status of a run that ends by returning (the error ends of start-up exit at once).
int trainer_main(int argc, char** argv);
