// Strings block assembly against the stub's buffer sizes.
#include "tools/output/strings_block.h"

namespace {

// The whole block, terminators included, must fit here. The five maxima plus terminators come to
// 1865, so a block can fail this test even when every text is within its own limit.
constexpr size_t MaxBlockSize = 1256;

// Option names the switch in messages; MaxLength does not count the terminator.
struct StringSlot {
    const char* Option;
    const std::string* Text;
    size_t MaxLength;
};

}  // namespace

std::string MakeStringsBlock(const SfxSettings& settings, Bytes& block) {
    // The order of the slots fixes the strings' numbers 1 to 5.
    const StringSlot slots[] = {{"--folder", &settings.Folder, 260},
                                {"--run", &settings.Run, 512},
                                {"--prompt", &settings.Prompt, 513},
                                {"--caption", &settings.Caption, 64},
                                {"--info", &settings.Info, 511}};
    block.clear();
    for (const StringSlot& slot : slots) {
        const std::string& text = *slot.Text;
        // Texts are checked in slot order, so the first one that is too long is reported, and
        // block is left holding the texts before it.
        if (text.size() > slot.MaxLength)
            return std::string(slot.Option) + " text is " + std::to_string(text.size()) +
                   " characters long; the stub holds at most " + std::to_string(slot.MaxLength);
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(0);
    }
    // Texts of 260, 512 and 480 bytes plus two empty ones come to 1252 + 5 = 1257 bytes, one over
    // the limit.
    if (block.size() > MaxBlockSize)
        return "the texts take " + std::to_string(block.size()) +
               " bytes with their terminators; the stub reads at most " + std::to_string(MaxBlockSize);
    return "";
}
