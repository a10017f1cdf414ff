// Bytes laid out over volumes of one size: units kept whole in one volume, data cut anywhere,
// each volume written to its own sink as it fills.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>
#include "tools/io/byte_stream.h"

struct VolumePosition {
    size_t Volume;    // from 0, as ZIP records count disks
    uint32_t Offset;  // in that volume's file
};

class VolumeSplitter {
public:
    // Opens volume k's file when the splitter reaches it, in order; each is written whole before
    // the next is opened.
    using OpenVolume = std::function<ByteSink(size_t volume)>;

    // The first volume's file begins with firstStart bytes that are not the splitter's (the
    // program part of a set with .EXE volumes); they count towards its size. At most maxVolumes.
    VolumeSplitter(uint32_t volumeSize, uint32_t firstStart, size_t maxVolumes, OpenVolume open);

    // Where a unit of n bytes goes: here, or at the start of a new volume when the rest of
    // this one is too small. False when no volume can take it: a new one is too small, or the
    // first is and holds nothing yet, which would leave it without a byte of the archive; or
    // a new one would be one too many.
    bool Reserve(size_t n, VolumePosition& at);
    // Writes the bytes of the unit Reserve made room for.
    void Append(const Bytes& unit);
    // Writes as much data as fits, the rest in new volumes; for each volume end it meets, adds to
    // cuts how many data bytes came before it, counting from before bytes already written of the
    // same data. False when a new volume would be one too many.
    bool AppendData(const unsigned char* data, size_t n, uint32_t before, std::vector<uint32_t>& cuts);

    VolumePosition Here() const;
    uint32_t VolumeSize() const { return volumeSize_; }
    uint32_t FirstStart() const { return firstStart_; }
    size_t MaxVolumes() const { return maxVolumes_; }
    size_t Volumes() const { return volumes_; }
    // The current volume's failed write, or "".
    std::string Problem() const { return sink_->Problem(); }

private:
    uint64_t Room() const;
    bool NewVolume();

    uint32_t volumeSize_, firstStart_;
    size_t maxVolumes_;
    OpenVolume open_;
    std::optional<ByteSink> sink_;
    size_t volumes_ = 0;
    uint64_t used_ = 0;  // of the splitter's bytes in the current volume
};
