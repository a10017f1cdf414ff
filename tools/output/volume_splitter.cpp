// Greedy filling of volumes: each takes what fits, a unit that does not starts the next.
#include "tools/output/volume_splitter.h"
#include <algorithm>

VolumeSplitter::VolumeSplitter(uint32_t volumeSize, uint32_t firstStart, size_t maxVolumes, OpenVolume open)
    : volumeSize_(volumeSize), firstStart_(firstStart), maxVolumes_(maxVolumes), open_(std::move(open)) {
    // Volume 0 is opened at once, so sink_ is set before any write and Here and Problem can be
    // used right away.
    NewVolume();
}

// The index passed to open_ is the count before the increment, so volumes are numbered from 0.
bool VolumeSplitter::NewVolume() {
    if (volumes_ == maxVolumes_) return false;
    sink_.emplace(open_(volumes_));
    volumes_++;
    used_ = 0;
    return true;
}

uint64_t VolumeSplitter::Room() const {
    // The first volume's firstStart counts against its size: with size 1000, firstStart 300 and
    // 650 used, Room is 50. An overfull volume gives 0 rather than wrapping.
    const uint64_t used = used_ + (volumes_ == 1 ? firstStart_ : 0);
    return used < volumeSize_ ? volumeSize_ - used : 0;
}

VolumePosition VolumeSplitter::Here() const {
    return {volumes_ - 1, static_cast<uint32_t>(used_ + (volumes_ == 1 ? firstStart_ : 0))};
}

bool VolumeSplitter::Reserve(size_t n, VolumePosition& at) {
    // A new volume is started only when the unit does not fit here, this volume already holds
    // something and an empty volume can take the unit. With firstStart 900 of 1000, a 200-byte
    // first unit is refused instead.
    if (n > Room() && (used_ == 0 || n > volumeSize_ || !NewVolume())) return false;
    at = Here();
    return true;
}

void VolumeSplitter::Append(const Bytes& unit) {
    // Room is not checked here; the unit must already have been reserved.
    sink_->Write(unit);
    used_ += unit.size();
}

// A cut is recorded only when the volume is full and data remains. With Room 100, n 250 and
// volumes of 100, cuts fall at before+100 and before+200, and 50 bytes go on the third volume.
bool VolumeSplitter::AppendData(const unsigned char* data, size_t n, uint32_t before, std::vector<uint32_t>& cuts) {
    for (size_t done = 0; done < n;) {
        if (Room() == 0) {
            cuts.push_back(static_cast<uint32_t>(before + done));
            if (!NewVolume()) return false;
        }
        const size_t take = static_cast<size_t>(std::min<uint64_t>(Room(), n - done));
        sink_->Write(data + done, take);
        used_ += take;
        done += take;
    }
    return true;
}
