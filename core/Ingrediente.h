/*
 * Carries two integer codes and a text as plain values, starting at 0, 0 and empty; the setters
 * store what they receive without checking it.
 */
#pragma once
#include <QString>

// An ingredient of a product's recipe.
class TIngrediente {
public:
    int cdIngrediente() const { return FcdIngrediente; }
    void setCdIngrediente(int v) { FcdIngrediente = v; }
    int cdCodigo() const { return FcdCodigo; }
    void setCdCodigo(int v) { FcdCodigo = v; }
    const QString& dsIngrediente() const { return FdsIngrediente; }
    void setDsIngrediente(const QString& v) { FdsIngrediente = v; }

private:
    int FcdIngrediente = 0;
    int FcdCodigo = 0;
    QString FdsIngrediente;
};
