#include "engine/recovery/recovery_split.h"

#include "engine/errors.h"
#include "engine/recovery/recovery_writer.h"
#include "engine/split_checksums.h"
#include "engine/volume_set.h"

namespace corvelle::engine {

TPassControl PassControlFor(TJobContext& ctx) {
  TPassControl control;
  control.threads = PassThreadsFor(ctx.Fs());
  control.stopRequested = [&ctx] {
    try {
      ctx.StopPoint();
      return false;
    } catch (const TJobStopped&) {
      return true;
    }
  };
  return control;
}

bool WriteSplitRecovery(TJobContext& ctx, TSplitChecksums& checksums, TMethod method,
                        std::int64_t dataVolumes) {
  const TSplitJob& job = ctx.Job();
  if (job.Recovery.None()) return true;
  TRecoveryWrite request{job.OutputPath, method, dataVolumes, job.Recovery, job.SecureMode};
  const TRecoveryWritten written = WriteRecoveryVolumes(ctx.Fs(), request, PassControlFor(ctx));
  ctx.StopPoint();
  if (!written.ok) {
    ctx.SetFailure(written.failure);
    if (written.exists) throw ENoOverwrite(kSplitExistsMessage);
    ctx.SetResultCode(kResultSplitFailed);
    return false;
  }
  for (const std::string& path : written.paths) checksums.FileWritten(path);
  return true;
}

}  // namespace corvelle::engine
