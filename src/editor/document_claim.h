// The start-up lines about the document's file: what saves cut short and ended programs left
// beside it, and whether another trainer has it open. Runs before the document is loaded.
#pragma once

// Scratch files of saves cut short are kept as a recovery file (when they hold a text the
// document does not) or removed; recovery files newer than the document are named; the
// document is locked, and when another trainer holds it the user chooses: Y opens it anyway,
// any other key opens it only to be read.
void document_claim();
