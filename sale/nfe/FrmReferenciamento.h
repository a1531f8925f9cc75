#pragma once
// "Referenciamento de notas para devolução ou complemento": the documents a
// return or complementary NF-e refers to, found among the person's stored
// launches or typed (an access key, a fiscal coupon, a paper note), kept in a
// grid and turned into Principal->listaDeReferenciamento on F2. One instance
// per sale (global FormReferenciamento), freed by the screen reset.

#include "fiscal/Referenciamento.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TFormReferenciamento : public QDialog {
    Q_OBJECT
public:
    explicit TFormReferenciamento(QWidget* pai = nullptr);
    ~TFormReferenciamento() override;

    // Adds the launch of the person in edtDestinatario to the grid; true when
    // added (every refusal told).
    bool referenciarNotaDevolucao(const QString& lancamento);
    // Appends one record to Principal->listaDeReferenciamento (created when
    // missing).
    bool adicionarReferenciamentoNaLista(const QStringList& celulas);
    // F8: the typed document of the chosen kind.
    void adicionarDocumentoDigitado(int tipo);
    // F2: the list rebuilt from the grid's rows, then the form closes.
    void gravarReferenciamentos();
    void habilitarCamposPorTipo(int tipo);
    // The "Complementar" limit (told when refused).
    bool podeAdicionarReferencia();
    // Leaving the key field: a key no launch carries is told, and accepted.
    void verificarChaveNaBase();
    // Double click: asks, then removes the row (the rows below move up).
    void excluirLinha(int linha);
    void chkCreditoClick();
    // The grid's rows as cells, documents only (item cell not empty).
    QList<QStringList> linhasDaGrade() const;

    QTabWidget* pgcReferenciamento = nullptr;
    QWidget* tsDados = nullptr;
    QWidget* tsBuscar = nullptr;
    QWidget* tsNF = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QLineEdit* EdtLancto = nullptr;
    QLineEdit* edtDestinatario = nullptr;
    QPushButton* BtnAdicionar = nullptr;
    QComboBox* cbbTipo = nullptr;
    QLineEdit* edtChaveAcesso = nullptr;
    QLineEdit* edtCupomFiscal = nullptr;
    QComboBox* cbbModelo = nullptr;
    QLineEdit* edtSerie = nullptr;
    QComboBox* cbbUF = nullptr;
    QLineEdit* edtCodigoMunicipio = nullptr;
    QLineEdit* edtNumeroNota = nullptr;
    QLineEdit* EdtEmissao = nullptr;
    QLineEdit* edtCNPJ = nullptr;
    QPushButton* btnChaveAcesso = nullptr;
    QPushButton* btnConfirmarC = nullptr;
    QCheckBox* chkCredito = nullptr;
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtRazao = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    int naturezaDoFormulario() const;
    QString textoCredito() const;
    // The grid's last row (always empty) gets the cells and a new empty row
    // follows.
    void acrescentarLinha(const QStringList& celulas);
    bool linhaNaGrade(const QString& coluna1, const QString& chave) const;
};

extern TFormReferenciamento* FormReferenciamento;
void liberarFormReferenciamento();
