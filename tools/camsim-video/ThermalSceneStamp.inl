namespace thermal_scene {

template <typename PixelReader>
std::optional<std::uint32_t> ReadStamp(int width, int height, int sceneWidth, PixelReader pixel)
{
    if (width <= 0 || height <= 0 || sceneWidth <= 0)
        return std::nullopt;
    const double scale = static_cast<double>(width) / sceneWidth;
    const int y = static_cast<int>(kStampBlock * scale / 2);
    std::uint64_t bits = 0;
    for (int bit = 0; bit < kStampBits; ++bit) {
        const int x = static_cast<int>((bit * kStampBlock + kStampBlock / 2) * scale);
        if (x >= width || y >= height)
            return std::nullopt;
        if (pixel(x, y) >= 128)
            bits |= std::uint64_t{1} << bit;
    }
    const auto stamp = static_cast<std::uint32_t>(bits);
    const auto check = static_cast<std::uint8_t>(bits >> 32);
    const auto sum = static_cast<std::uint8_t>((stamp & 0xff) + ((stamp >> 8) & 0xff) +
                                               ((stamp >> 16) & 0xff) + (stamp >> 24));
    if (check != static_cast<std::uint8_t>(~sum))
        return std::nullopt;
    return stamp;
}

}  // namespace thermal_scene
