#pragma once

#include <QString>

namespace cad {

// The object snaps the member switches on and off; the point-picking tools consult them.
struct SnapSettings {
    bool endpoint = false;
    bool intersection = false;
    bool midpoint = false;
    bool nearest = false;
    bool normal = false;
    bool ortho = false;  // mouse points straight across or up from the last point

    // The flag a snap command names ("Endpoint", "EndPoint", "Normal", ...), or null.
    bool* flag(const QString& name) {
        const QString n = name.toLower();
        if (n == QLatin1String("endpoint"))
            return &endpoint;
        if (n == QLatin1String("intersection"))
            return &intersection;
        if (n == QLatin1String("midpoint"))
            return &midpoint;
        if (n == QLatin1String("nearest"))
            return &nearest;
        if (n == QLatin1String("normal") || n == QLatin1String("perpendicular"))
            return &normal;
        if (n == QLatin1String("ortho"))
            return &ortho;
        return nullptr;
    }
};

}  // namespace cad
