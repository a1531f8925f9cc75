#pragma once
// "Cálculo de Juros / Multa em parcelas atrasadas": the overdue instalments
// of the settlement screen's customer, the surcharge each takes (fine plus
// simple daily interest at the business date), a printed simulation and the
// writing of the surcharges. Opened from the settlement screen, which hands
// in the customer and reloads its list when this form closes.

#include "core/EscritaEmDuvida.h"
#include "customers/JurosParcelas.h"
#include "platform/db/OperacaoUnica.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>
#include <utility>

class TCampoData;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace db {
class Conexao;
}

class TFrmCdRecJuros : public QDialog {
    Q_OBJECT
public:
    // `dataNegocio` is the business date: the base of the days late and the
    // latest due date listed.
    // `pasta`: the till's folder, where a save whose COMMIT had no answer
    // waits until the look-up settles it (empty: the installation folder); the
    // form settles one left there before anything else.
    TFrmCdRecJuros(db::Conexao& conexao, const QString& codigoCliente, const QString& textoCliente,
                   const QDate& dataNegocio, QWidget* pai = nullptr, const QString& pasta = QString());

    QLineEdit* EdtCdCredDeb = nullptr;
    QLineEdit* EdtCliente = nullptr;
    QLineEdit* EdtJuros = nullptr;
    QLineEdit* EdtMulta = nullptr;
    QLineEdit* EdtTotal = nullptr;
    TCampoData* dtDataBase = nullptr;
    TCampoData* dtInicial = nullptr;
    TCampoData* dtFinal = nullptr;
    QLineEdit* edtLancto = nullptr;
    QTableWidget* SgContas = nullptr;
    QLabel* LblTotal = nullptr;
    QLabel* LblValorTotal = nullptr;
    QPushButton* BtnMdExcluir = nullptr;   // "Calcular &taxas"
    QPushButton* BtnMdSalvar = nullptr;
    QPushButton* BitBtn1 = nullptr;        // "&Imprimir"
    QPushButton* BtnMdSair = nullptr;

    // Runs when the form closes by "Sai&r" (the settlement reloads its list).
    std::function<void()> aoSair;

    void carregarLista();
    void BtnMdExcluirClick();
    void BtnMdSalvarClick();
    void BitBtn1Click();
    void BtnMdSairClick();

    const QList<TParcelaJuros>& parcelas() const { return parcelas_; }
    // The save's COMMIT had no answer and the look-up has not settled it:
    // "&Salvar" only looks it up again.
    bool emDuvida() const { return emDuvida_; }
    static QString nomeArquivoEmDuvida() { return QStringLiteral("JurosEmDuvida.txt"); }

public Q_SLOTS:
    // Esc prints the simulation, as "&Imprimir" does.
    void reject() override { BitBtn1Click(); }

private:
    void mostrarLinhas();
    // Keeps in `digitado_` the discount and observation cells of the listed
    // rows that differ from what was listed (a row back as listed leaves it).
    void guardarDigitado();
    // Takes into the rows what the operator left in the grid, read as Salvar
    // reads it; false (and `erro`) at the first cell it cannot take.
    // `comAcrescimo` false: the discount and the observation only (a recompute
    // keeps them and computes the surcharge anew).
    bool lerGrade(QString& erro, bool comAcrescimo = true);
    // True when settled (stored or not); `aoAbrir`: left by an earlier form.
    bool resolverEmDuvida(QDeadlineTimer prazo, bool aoAbrir);

    db::Conexao& conexao_;
    int cdPessoa_ = 0;
    QDate dataNegocio_;
    QList<TParcelaJuros> parcelas_;
    // The discount and observation cells the operator typed, as typed, by the
    // instalment's key (kept across lists; see guardarDigitado).
    QHash<QString, std::pair<QString, QString>> digitado_;
    // The launch the rows were listed for, as typed (trimmed).
    QString lancamentoListado_;
    // The rate and the fine the rows were last computed with, as their boxes
    // showed them (none since the list was read): what the simulation prints.
    std::optional<std::pair<QString, QString>> taxaEMultaCalculadas_;
    QString arquivoEmDuvida_;
    db::Operacao operacao_;     // the same for the retries of one save
    bool emDuvida_ = false;
    // What its file says of its COMMIT (a write found not stored is told by it).
    MomentoDaEscrita momentoEmDuvida_ = MomentoDaEscrita::CommitSemResposta;
    int clienteEmDuvida_ = 0;
    // The save in doubt was left by an earlier run (read from its file at
    // the opening), not by what this screen shows.
    bool pendenteDeOutraAbertura_ = false;
};
