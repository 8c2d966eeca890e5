#pragma once

#include <QString>

// The texts the viewer hands to the CAD editor control's ProcessXML.

// The envelope around one or more command elements: the declaration, CR LF,
// <cadeditor version="2">, `arg`, CR LF and </cadeditor>.
QString EnvelopeText(const QString& arg);

// <load file="..."/> and the PDF export element, with the path escaped as an XML attribute value
// requires, so that a quote, "&" or "<" in a file name reaches the control as part of the name
// instead of ending the attribute or breaking the document.
QString LoadFromFileText(const QString& AFileName);
QString SaveAsPDFText(const QString& AFileName);
// The same export with pages of `width` × `height` points (whole points).
QString SaveAsPDFText(const QString& AFileName, double width, double height);

// `text` as the value of a double-quoted attribute: &, <, >, " and the characters below U+0020
// as references (tab, CR and LF would otherwise be read back as blanks).
QString XmlAttributeValue(const QString& text);
