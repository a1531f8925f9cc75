#pragma once
// The tax tables the item chain reads (Estado, AliquotasIPI, CODIGOST,
// TB_CEST with ClFiscal, CFOP), each key read once from the database and then
// answered from memory. The sale screen keeps one per sale (the reset
// discards it), so a recomputation of every item reads each state, code and
// CFOP once. A database failure is never taken as a rate of 0: it goes to the
// caller; a key without a row gives the answer named below.

#include <QHash>
#include <QString>

#include <optional>

namespace db {
class Conexao;
}

class TTabelasFiscais {
public:
    explicit TTabelasFiscais(db::Conexao& conexao) : conexao_(conexao) {}

    // The state is taken by siglaEstado and its row found in any case.
    // Estado.nrICMS; 0 when the state has no row or the rate is null.
    double aliquotaIcmsEstado(const QString& uf);
    // Estado.aliqCombatePobreza; 0 when the state has no row or it is null.
    double aliquotaFCP(const QString& uf);
    // Estado.dsInscriEstadContribSubstituto; empty when none.
    QString inscricaoSubstitutoTributario(const QString& uf);
    // AliquotasIPI.vlvalor of the IPI code; empty when the code has no row.
    std::optional<double> aliquotaIPI(const QString& codigo);
    // CODIGOST.AliqCredSN of the tax situation; 0 when it has no row.
    double aliquotaCreditoSN(const QString& cst);
    // TB_CEST.CEST of the NCM (ClFiscal.cdCodigo); empty when none.
    QString cest(int codigoNCM);
    // The CEST of the NCM as the product's row brought it: the next cest()
    // of that NCM is answered without a statement.
    void conhecerCest(int codigoNCM, const QString& cest) { cest_.insert(codigoNCM, cest.trimmed()); }
    // CFOP.FL_AlterarEstoque (null counts as 1); true when the CFOP has no row.
    bool cfopAlteraEstoque(const QString& cfop);

    // Forgets everything read.
    void limpar();
    // Statements run so far (for the benchmark and the tests).
    int leituras() const { return leituras_; }

private:
    struct Estado {
        double icms = 0;
        double fcp = 0;
        QString ieSubstituto;
    };
    const Estado& estado(const QString& uf);

    db::Conexao& conexao_;
    QHash<QString, Estado> estados_;
    QHash<QString, std::optional<double>> ipi_;
    QHash<QString, double> creditoSN_;
    QHash<int, QString> cest_;
    QHash<QString, bool> cfopEstoque_;
    int leituras_ = 0;
};

// CFOP.FL_AlterarEstoque of the CFOP, read on the connection: whether the
// operation moves stock; true when the CFOP has no row.
bool cfopAlteraEstoque(db::Conexao& conexao, const QString& cfop);
