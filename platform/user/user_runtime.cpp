// Start, stop and live counts of the user layer.
#include "backend/backend.h"
#include "core/runtime.h"
#include "user/controls/controls.h"
#include "user/dialog_manager.h"
#include "user/user_state.h"

namespace plat::user {
namespace {

// Owns the single UserState between Start and Stop. State() dereferences it unchecked, so code
// that may run outside that span asks Running() first. Stop resets it last, so the teardown calls
// before it can still reach the state.
std::unique_ptr<UserState> g_state;

}  // namespace

// Defined here because the header only forward-declares types that UserState holds by unique_ptr.
UserState::UserState() = default;
UserState::~UserState() = default;

UserState& State() { return *g_state; }
bool Running() { return g_state != nullptr; }

void Start(const RuntimeOptions& options) {
  g_state = std::make_unique<UserState>();
  g_state->tick_ms = options.tick_ms ? options.tick_ms : 1;
  StartInput();
  dialogs::Start();
}

void Stop() {
  if (!Running()) return;
  dialogs::Stop();
  ReleaseAllDCs();
  DestroyAllWindows();
  g_state.reset();
}

void AddLiveCounts(LiveCounts& counts) {
  counts.windows += LiveWindows();
  counts.hooks += LiveHooks();
}

}  // namespace plat::user
