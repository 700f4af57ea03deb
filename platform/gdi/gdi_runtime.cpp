// Start, stop and live counts of the gdi layer.
#include "core/runtime.h"
#include "gdi/gdi_state.h"
#include "gdi/testing.h"

namespace plat::gdi {

void CreateStockObjects();

namespace {
std::unique_ptr<GdiState> g_state;
// The colour matches outlive a run: they answer the same for a table
// whatever they learnt before, and a run that starts the platform again
// (a test, a fuzz input) need not learn the screen's table anew.
std::vector<std::unique_ptr<dib::NearestColor>> g_kept_matches;
}  // namespace

GdiState& State() { return *g_state; }
bool Running() { return g_state != nullptr; }

void Start(const RuntimeOptions&) {
  g_state = std::make_unique<GdiState>();
  g_state->matches = std::move(g_kept_matches);
  testing::LimitPixels(0);
  CreateStockObjects();
}

void Stop() {
  if (g_state) g_kept_matches = std::move(g_state->matches);
  g_state.reset();
}

void AddLiveCounts(LiveCounts& counts) {
  if (!g_state) return;
  counts.dcs += static_cast<long>(g_state->dcs.Count());
  // Stock objects share the table with the caller's, so their number is taken off.
  counts.gdi += static_cast<long>(g_state->objects.Count()) -
                static_cast<long>(g_state->stock_count);
}

}  // namespace plat::gdi
