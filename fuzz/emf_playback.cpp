// Loads arbitrary bytes as a metafile and plays them into a small image: any
// input must end in a clean error or a finished playback, within bounds.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/emf/emf_playback.h"
#include "platform/errors.h"
#include "platform/metafile/metafile.h"

// Qt's font database and fontconfig keep per-face caches for the life of the
// process, which the leak checker reports; our own code holds everything in RAII.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libQt6Gui.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Fonts need a QGuiApplication; the offscreen platform needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: at exit Qt's own statics are gone before ours would go.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    pelagon::TMetafile picture;
    try {
        picture.LoadFromBytes(bytes);
    } catch (const pelagon::EInvalidGraphic&) {
        // Not a metafile: playback must still refuse the raw bytes on its own.
    }
    QImage image(48, 36, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    pelagon::PlayEnhMetafile(painter, std::span<const uint8_t>(data, size), QRectF(0, 0, 48, 36));
    if (!picture.Empty()) {
        pelagon::PlayEnhMetafile(painter, picture.Bytes(), QRectF(4, 4, 40, 28));
    }
    return 0;
}
