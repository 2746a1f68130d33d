#include "engine/operations.h"

namespace corvelle::engine {

// The multi-file method is not built yet; a job that asks for it is told so.
void SplitMultiFile(TJobContext& ctx) {
  ctx.AskUser("The multi-file method is not available in this version.", TAskKind::Error);
  ctx.SetResultCode(kResultSplitFailed);
}

void RestoreMultiFile(TJobContext& ctx) {
  ctx.AskUser("The multi-file method is not available in this version.", TAskKind::Error);
  ctx.SetResultCode(kResultRestoreFailed);
}

}  // namespace corvelle::engine
