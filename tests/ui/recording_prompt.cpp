/*
 * Plays the user for the window: records each box, then answers from the script or the fallback.
 */
#include "tests/ui/recording_prompt.h"

namespace corvelle::test {

engine::TAnswer RecordingPrompt::Show(QWidget*, ui::TBoxKind kind, const QString& caption,
                                      const QString& text) {
  shown.push_back({kind, caption, text});
  const int taken = withdrawn;
  if (onShow) onShow(shown.back());
  // onShow may withdraw the box; the script then keeps its next answer.
  if (withdrawn != taken) return engine::TAnswer::Cancel;
  if (answers.empty()) return fallback;
  const engine::TAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace corvelle::test
