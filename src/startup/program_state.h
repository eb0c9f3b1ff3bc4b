// Every program-wide value starts from its initial value when the program starts.
#pragma once

void program_state_reset();
