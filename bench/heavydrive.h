// Real-size lesson movies for the benchmark: 1–3 MB each, with photographs (JPEG) and lossless
// pictures, an event sound and a streamed sound, 240 frames of moving shapes, device text and
// text in embedded glyphs, and a few frame scripts. Version 5 movies carry their strings in GBK,
// as the Chinese authoring tools of that time wrote them.
#pragma once

#include <QByteArray>

namespace bench {

// The movie for `variant` (any number; the same number gives the same bytes), with `photos`
// photographs taking turns. Needs a QGuiApplication (the embedded glyphs come from the system's
// fonts).
QByteArray heavyMovie(int variant, int version = 6, int photos = 4);

// A still lesson page: a question in device text, a title in embedded glyphs, a figure and a
// photograph, that does not change once shown. Heavy: a 640×480 stage and a full-size
// photograph; light: a 320×240 stage and a small one. With `ticking` the timeline does not
// stop: two frames that show the same, each running a script that changes only a variable.
QByteArray stillMovie(bool heavy, bool ticking);

} // namespace bench
