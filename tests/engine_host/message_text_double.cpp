// The texts by index straight from their readable list, for host tests.
#include <array>
#include <cstddef>
#include "records/message_table.h"

const char* MessageText(int index) {
    static const std::array<const char*, MessageCount> texts = [] {
        std::array<const char*, MessageCount> t{};
        t.fill("");
#define KELVOR_MESSAGE(i, text) t[i] = text;
#include "image/messages.inc"
#undef KELVOR_MESSAGE
        return t;
    }();
    return texts[static_cast<std::size_t>(index)];
}
