/*
 * Holds a region's integer code, 0 until set, and its text, stored as given without checks.
 */
#pragma once
#include <QString>

// A sales region of a person.
class TRegiao {
public:
    int cdRegiao() const { return FcdRegiao; }
    void setCdRegiao(int v) { FcdRegiao = v; }
    const QString& dsRegiao() const { return FdsRegiao; }
    void setDsRegiao(const QString& v) { FdsRegiao = v; }

private:
    int FcdRegiao = 0;
    QString FdsRegiao;
};
