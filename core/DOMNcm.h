/*
 * Groups a fiscal classification with the tax values that go with it, as plain data filled and
 * read by callers. Rates are doubles that start at 0, so a rate never set reads the same as a rate
 * of zero. Codes are texts, stored without any check or change of format.
 */
#pragma once
#include <QString>

// A fiscal classification (NCM) with its PIS/COFINS data and the approximate
// tax rate.
class TNcm {
public:
    // The classification code, as stored (with its dots).
    const QString& ncm() const { return Fncm; }
    // Nothing strips or adds dots, so a comparison needs both sides in the same form: "1234.56.78"
    // does not equal "12345678".
    void setNcm(const QString& v) { Fncm = v; }
    const QString& descricao() const { return Fdescricao; }
    void setDescricao(const QString& v) { Fdescricao = v; }
    int codigo() const { return Fcodigo; }
    void setCodigo(int v) { Fcodigo = v; }
    double vlTaxa() const { return FvlTaxa; }
    void setVlTaxa(double v) { FvlTaxa = v; }
    double nrPIS() const { return FnrPIS; }
    void setNrPIS(double v) { FnrPIS = v; }
    double nrCOFINS() const { return FnrCOFINS; }
    void setNrCOFINS(double v) { FnrCOFINS = v; }
    // Text, because the tax situation codes have leading zeros: "01" as a number would become 1.
    const QString& CSTPIS() const { return FCSTPIS; }
    void setCSTPIS(const QString& v) { FCSTPIS = v; }
    const QString& CSTCOFINS() const { return FCSTCOFINS; }
    void setCSTCOFINS(const QString& v) { FCSTCOFINS = v; }
    const QString& descPIS() const { return FdescPIS; }
    void setDescPIS(const QString& v) { FdescPIS = v; }
    const QString& CEST() const { return FCEST; }
    void setCEST(const QString& v) { FCEST = v; }
    // An integer kept beside the CEST text; setting one does not update the other.
    int idCEST() const { return FidCEST; }
    void setIdCEST(int v) { FidCEST = v; }
    const QString& dsCodigoNaturezaReceita() const { return FdsCodigoNaturezaReceita; }
    void setDsCodigoNaturezaReceita(const QString& v) { FdsCodigoNaturezaReceita = v; }
    const QString& MemoAdic() const { return FMemoAdic; }
    void setMemoAdic(const QString& v) { FMemoAdic = v; }
    const QString& EX_IPI() const { return FEX_IPI; }
    void setEX_IPI(const QString& v) { FEX_IPI = v; }

private:
    QString Fncm;
    QString Fdescricao;
    int Fcodigo = 0;
    double FvlTaxa = 0;
    double FnrPIS = 0;
    double FnrCOFINS = 0;
    QString FCSTPIS;
    QString FCSTCOFINS;
    QString FdescPIS;
    QString FCEST;
    int FidCEST = 0;
    QString FdsCodigoNaturezaReceita;
    QString FMemoAdic;
    QString FEX_IPI;
};
