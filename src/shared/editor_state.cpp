/*
 * Defines the shared editor state, which starts zeroed, without a line buffer.
 */
#include "src/shared/editor_state.h"

EditorState editor;
