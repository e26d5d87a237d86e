#include "shell/kit/FontFaces.h"

#include <QtGui/private/qfont_p.h>

void FontFaces::letGo()
{
    // The same clearing Qt does when the fonts on the system change: a font asked for again
    // finds its face anew, and a text layout still holding a face keeps it until it lets go.
    QFontCache::instance()->clear();
}
