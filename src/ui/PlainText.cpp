/*
 * Rewrites UTF-8 text so that menus show it literally.
 */
#include "PlainText.h"

QString PlainMenuText(const std::string& text)
{
    QString plain = QString::fromStdString(text);
    for (QChar& character : plain)
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    // "A&B" becomes "A&&B", which a menu draws as "A&B".
    plain.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return plain;
}
