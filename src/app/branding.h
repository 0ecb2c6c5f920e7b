// The maker's name and website host as they appear in captions, menus and messages.
#pragma once

#include <QString>

namespace branding {

// The website host, one build-time setting used everywhere it appears.
inline QString host() { return QStringLiteral(ZANDARI_HOST); }
// The address the web command opens.
inline QString websiteUrl() { return QStringLiteral("http://") + host() + QStringLiteral("/"); }
// "Zandari(host)": caption of the intro and player windows.
inline QString zandariCaption() { return QStringLiteral("Zandari(") + host() + QStringLiteral(")"); }
// The main window's caption.
inline QString mainCaption() { return QStringLiteral("初中数学Zandari1.0(") + host() + QStringLiteral(")"); }
// Title of boxes that are the program's own rather than a window's.
inline QString programTitle() { return QStringLiteral("初中数学Zandari1.0"); }

} // namespace branding
