// The journal with the run's recording beside it, kept apart so that a front end without a
// recording (the page) links no Recorder, nor the streams it writes to.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/shared/journal.h"
#include "platform/shared/recorder.h"

namespace ragy {
namespace {

class RecorderEcho : public JournalFrontEnd::Echo {
 public:
  explicit RecorderEcho(Recorder& recorder) : recorder_(recorder) {}
  void Key(const std::string& key) override { recorder_.Key(key); }
  void Reading(std::int32_t hundredths) override { recorder_.Reading(hundredths); }
  void Poll() override { recorder_.Poll(); }
  void Forget() override { recorder_.Forget(); }
  void Note(const std::string& text) override { recorder_.Note(text); }

 private:
  Recorder& recorder_;
};

}  // namespace

JournalFrontEnd::JournalFrontEnd(FrontEnd& inner, JournalStore& store, Recorder* recording)
    : JournalFrontEnd(inner, store) {
  if (recording) recording_ = std::make_unique<RecorderEcho>(*recording);
}

}  // namespace ragy
