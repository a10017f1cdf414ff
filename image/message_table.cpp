// The texts by index, built from the readable list of messages.
#include "image/message_table.h"
#include <array>
#include <cstddef>

namespace {

constexpr std::array<const char*, MessageCount> MakeTexts() {
    std::array<const char*, MessageCount> texts{};
    for (auto& t : texts) t = "";
#define KELVOR_MESSAGE(index, text) texts[index] = text;
#include "image/messages.inc"
#undef KELVOR_MESSAGE
    return texts;
}

constexpr std::array<const char*, MessageCount> Texts = MakeTexts();

}  // namespace

const char* MessageText(int index) { return Texts[static_cast<std::size_t>(index)]; }
