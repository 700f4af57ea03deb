// Start, stop and live counts of the user layer.
#include "backend/backend.h"
#include "core/runtime.h"
#include "user/dialog_internal.h"
#include "user/testing.h"
#include "user/user_internal.h"

namespace plat::user {

void Start(const RuntimeOptions& options) {
  ResetMenus();
  StartWindows();
  StartQueue(options.tick_ms);
  ResetInput();
  dialogs::Start();
  testing::AnswerMessageBoxes(false);
}

void Stop() {
  dialogs::Stop();
  ReleaseAllDCs();
  StopWindows();
  StopQueue();
  ResetMenus();
  ResetInput();
}

void AddLiveCounts(LiveCounts& counts) {
  counts.windows += LiveWindows();
  counts.hooks += LiveHooks();
}

}  // namespace plat::user
