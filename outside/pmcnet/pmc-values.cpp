// The value and text objects handed to callers.
#include <new>

#include "pmc-local.h"

namespace {

// Heap objects behind the caller's interfaces. A value holds its own BerValue, and get_text builds
// a separate text object from it, so that text stays valid after the value is released. Both
// delete themselves in release, so they must come from new.
class LocalText final : public IPmcText {
 public:
  explicit LocalText(std::string text) : text_(std::move(text)) {}
  const char* text() const override { return text_.c_str(); }
  void release() override { delete this; }

 private:
  std::string text_;
};

class LocalValue final : public IPmcValue {
 public:
  explicit LocalValue(const BerValue& value) : value_(value) {}

  NPmcResult::ECode get_integer(LONG* value) const override {
    if (!value) return NPmcResult::eInvalidArgument;
    return ber_ValueInteger(value_, value);
  }

  IPmcText* get_text(NPmcResult::ECode* code) const override {
    std::string text;
    NPmcResult::ECode result = ber_ValueText(value_, &text);
    IPmcText* object = nullptr;
    if (result == NPmcResult::eSuccess) {
      object = new (std::nothrow) LocalText(std::move(text));
      if (!object) result = NPmcResult::eOutOfMemory;
    }
    // Conversion and allocation failures both end here, with a null object and the code telling
    // them apart.
    if (code) *code = result;
    return object;
  }

  void release() override { delete this; }

 private:
  BerValue value_;
};

}  // namespace

// Gives null when the allocation fails, so callers must test the result.
IPmcValue* pmc_NewValue(const BerValue& value) { return new (std::nothrow) LocalValue(value); }
