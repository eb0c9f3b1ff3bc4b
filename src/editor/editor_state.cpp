/*
 * Holds the one EditorState object that the editor's files share.
 */
#include "src/editor/editor_state.h"

EditorState editor;
