/*
 * Holds one cost centre as plain values, each set on its own with no check between them. A new one
 * has code 0 and empty texts, and stays inactive until setAtivo(true).
 */
#pragma once
#include <QString>

// A cost centre.
class TCentroCusto {
public:
    int cdCentroCusto() const { return FcdCentroCusto; }
    void setCdCentroCusto(int v) { FcdCentroCusto = v; }
    const QString& dsCentroCusto() const { return FdsCentroCusto; }
    void setDsCentroCusto(const QString& v) { FdsCentroCusto = v; }
    const QString& tipo() const { return Ftipo; }
    void setTipo(const QString& v) { Ftipo = v; }
    bool ativo() const { return Fativo; }
    void setAtivo(bool v) { Fativo = v; }
    const QString& aplicacao() const { return Faplicacao; }
    void setAplicacao(const QString& v) { Faplicacao = v; }

private:
    int FcdCentroCusto = 0;
    QString FdsCentroCusto;
    QString Ftipo;
    bool Fativo = false;
    QString Faplicacao;
};
