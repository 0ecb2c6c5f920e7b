// Legacy Chinese movies: Flash Player on a Chinese Windows read the strings of movies of SWF
// version 5 and earlier in the system code page (GBK); the engine reads them as Windows-1252, so
// text fields, button labels and script strings turn into mojibake. The engine reads the strings of
// version 6 and later as UTF-8, so the fix is a copy of the movie with its strings in UTF-8 and its
// version raised to 6.
//
// What version 6 changes besides the encoding, and how the copy deals with it:
// - The file format: the event flags of clip actions (PlaceObject2) grow from 16 to 32 bits; the
//   copy widens them.
// - Embedded fonts: the code tables of version 5 fonts hold code-page codes, those of version 6
//   fonts hold Unicode. The copy converts them, so text fields drawn with embedded glyphs still
//   find their glyphs. Static text (DefineText) refers to glyphs by index and is not affected.
// - Scripts (AVM1): functions become closures over the scope that defined them (in version 5 a
//   call runs in the timeline of `this`, or of the caller); strings beginning with "0x" convert to
//   numbers as hexadecimal; Date objects concatenate as text rather than as numbers; `_global` and
//   the version 6 built-ins become visible; getDepth(), duplicateMovieClip() and the Sound methods
//   return values where version 5 gave undefined, and `_droptarget` is "" rather than undefined
//   without a target; length() and substring() count characters rather than code-page bytes.
//   Case sensitivity (version 7) and undefined-to-number rules (version 7) do not change.
// - Text a movie loads with loadVariables: the engine reads it as Windows-1252 when the first movie
//   is of version 5 or earlier, as UTF-8 otherwise.
// Because of the script differences a movie is only raised when that buys something: when one of
// its strings really is GBK text, or when it loads variables (loaded text is then read as UTF-8;
// the engine's file server hands GBK text files over as UTF-8). Movies of version 4 and earlier are
// raised only when their scripts use nothing but timeline control and plain variables: version 4
// converted strings that are no numbers to 0, later versions to NaN, which would break arithmetic.
#pragma once

#include <QByteArray>

#include <optional>

namespace player {

// For a movie of SWF version 5 or earlier (FWS or CWS) that needs it (see above): a copy with its
// strings converted from GBK to UTF-8 and its version raised to 6, uncompressed (FWS).
// For a movie of version 6 or later (FWS or CWS) with device fonts of the generic families _sans,
// _serif or _typewriter: a copy, uncompressed and of the same version, with these fonts renamed
// "Zandari Sans", "Zandari Serif" and "Zandari Typewriter". The engine draws the generic families
// with a built-in font that has no Chinese characters, and asks the system for named ones (the
// program's font configuration maps these names). Movies of version 5 and earlier get the same
// renaming along with their strings.
// Every other input comes back unchanged, byte for byte: movies of version 6 and later without
// such fonts, earlier movies whose strings are all ASCII or are not GBK text, and anything that
// does not parse cleanly (bad lengths, truncated tags, branches that do not land on an action,
// ...).
QByteArray adaptLegacyMovie(const QByteArray &swf);

// Text files such movies load (loadVariables, XML) were written in GBK too: the text as UTF-8 if it
// is no valid UTF-8 but clean GBK, nothing otherwise (UTF-8 and ASCII text, binary data).
std::optional<QByteArray> gbkTextAsUtf8(const QByteArray &text);

} // namespace player
