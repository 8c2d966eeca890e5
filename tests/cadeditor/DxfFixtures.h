#pragma once

// Small DXF drawings written group by group, and the drawings' contents printed one line per
// layer and entity in the form tests/cadeditor/ezdxf_dump.py prints what ezdxf reads.

#include <initializer_list>
#include <string>
#include <utility>

#include <QString>
#include <QStringList>

#include "cadeditor/document/Document.h"

namespace fixtures {

using Group = std::pair<int, std::string>;

// "  0\nLINE\n  8\n0\n..." from code/value pairs.
std::string groups(std::initializer_list<Group> pairs);

// A whole drawing: header (version, code page), layer table, blocks and entities; the
// blocks and entities are group texts as groups() makes them.
struct Drawing {
    std::string version = "AC1015";
    std::string codePage = "ANSI_1252";
    std::string header;     // more header variables: 9 $NAME and their values
    std::string linetypes;  // LTYPE records beside CONTINUOUS and DASHED (.5 -.25)
    std::string styles;     // a STYLE table, whole
    std::string layers;     // LAYER records
    std::string tables;     // whole TABLE ... ENDTAB sections after the layers (DIMSTYLE, ...)
    std::string blocks;     // BLOCK ... ENDBLK
    std::string entities;
    std::string objects;
    std::string build() const;
};

std::string layer(const std::string& name, int color, const std::string& linetype = "CONTINUOUS",
                  int flags = 0);
std::string block(const std::string& name, double baseX, double baseY, const std::string& entities);

// Entities on layer 0, their numbers written in full.
std::string line(double x1, double y1, double x2, double y2);
std::string circle(double x, double y, double r);
std::string arc(double x, double y, double r, double startAngle, double endAngle);
std::string polyline(std::initializer_list<cad::Point2> points);  // open

// Bytes of a UTF-8 text in another code page ("CP949").
std::string encoded(const char* utf8, const char* codePage);

// One line per layer (sorted) and entity (model space, then the named blocks), tab-separated.
QStringList dump(const cad::Document& document);

// Numbers within 1e-9 (relative to their size), everything else exactly; the text says where
// the first difference is, empty when the dumps agree.
QString compareDumps(const QStringList& expected, const QStringList& actual);

QString writeTemporary(const QString& name, const std::string& bytes);

}  // namespace fixtures
