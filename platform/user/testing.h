// Hooks for tests of any layer with windows. Every setting here is reset
// when the platform starts.
#pragma once

namespace plat::user::testing {

// Each MessageBox answers its default button at once, without a window
// (after its trace line): a fuzz run of a reader whose refusals are boxes
// of fixed texts spends its time in the reader, not in painting them.
// Off by default.
void AnswerMessageBoxes(bool on);

}  // namespace plat::user::testing
