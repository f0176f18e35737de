#pragma once
// Helpers shared by the EMF playback tests: a Qt application for fonts, a
// builder for byte-exact EMF fixtures, and rendering into an image.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/emf/emf_playback.h"
#include "platform/emf/emf_records.h"
#include "platform/graphics/types.h"

namespace pelagon::emf::testing {

// Fonts need a QGuiApplication; one is made for the whole test program.
class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QGuiApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "emf_tests";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

inline const bool kQtEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(new TQtEnvironment), true);

// Builds an EMF record by record. The header describes a 96-dpi reference
// device and a frame of width x height pixels; Finish() adds EMR_EOF and fixes
// nBytes, nRecords and nHandles.
class TEmfBuilder {
public:
    TEmfBuilder(int32_t width, int32_t height, uint16_t handles = 16) : handles_(handles) {
        // Reference device 960 x 960 pixels = 254 mm at 96 dpi.
        const int32_t micrometers = 254000;
        std::vector<uint32_t> h = {0,
                                   0,
                                   static_cast<uint32_t>(width - 1),
                                   static_cast<uint32_t>(height - 1),  // bounds
                                   0,
                                   0,
                                   static_cast<uint32_t>(width * 2540 / 96),
                                   static_cast<uint32_t>(height * 2540 / 96),  // frame
                                   0x464D4520,
                                   0x00010000,
                                   0,
                                   0,
                                   handles,
                                   0,
                                   0,
                                   0,  // sig, version, bytes, records, handles
                                   960,
                                   960,
                                   254,
                                   254,  // device px, mm
                                   0,
                                   0,
                                   0,  // pixel format, OpenGL
                                   static_cast<uint32_t>(micrometers),
                                   static_cast<uint32_t>(micrometers)};
        Record(EMR_HEADER, h);
    }

    TEmfBuilder& Record(uint32_t type, std::initializer_list<uint32_t> fields) {
        return Record(type, std::vector<uint32_t>(fields));
    }
    TEmfBuilder& Record(uint32_t type, const std::vector<uint32_t>& fields) {
        std::vector<uint8_t> body;
        for (uint32_t f : fields) {
            Put32(body, f);
        }
        return Raw(type, body);
    }
    // A record of type with body bytes after the type and size, padded to 4.
    TEmfBuilder& Raw(uint32_t type, std::vector<uint8_t> body) {
        while (body.size() % 4 != 0) {
            body.push_back(0);
        }
        Put32(bytes_, type);
        Put32(bytes_, static_cast<uint32_t>(body.size() + 8));
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        ++records_;
        return *this;
    }
    std::vector<uint8_t> Finish() {
        Record(EMR_EOF, {0, 16, 20});
        std::vector<uint8_t> out = bytes_;
        Set32(out, 48, static_cast<uint32_t>(out.size()));
        Set32(out, 52, records_);
        return out;
    }

    static void Put32(std::vector<uint8_t>& v, uint32_t x) {
        for (int i = 0; i < 4; ++i) {
            v.push_back(static_cast<uint8_t>(x >> (8 * i)));
        }
    }
    static void Put16(std::vector<uint8_t>& v, uint16_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    }
    static void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) {
            v[at + i] = static_cast<uint8_t>(x >> (8 * i));
        }
    }
    static uint32_t Float(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }

private:
    std::vector<uint8_t> bytes_;
    uint32_t records_ = 0;
    uint16_t handles_;
};

inline uint32_t U(int32_t v) {
    return static_cast<uint32_t>(v);
}

// Plays emf over the whole of a white width x height image.
inline QImage Render(std::span<const uint8_t> emf, int width, int height,
                     EmfPlaybackResult* result = nullptr) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const EmfPlaybackResult r = PlayEnhMetafile(painter, emf, QRectF(0, 0, width, height));
    painter.end();
    if (result != nullptr) {
        *result = r;
    }
    return image;
}

inline QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

}  // namespace pelagon::emf::testing
