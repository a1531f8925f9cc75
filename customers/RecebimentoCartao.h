#pragma once
// "Recebimento em cartão": the card part of a settlement turned into a
// receivable of the card company. The operator picks the administrator, the
// card, the type and, for "Parc. Loja", the number of instalments; the
// proposed instalments may be edited; F2 stores them. The operator may also
// leave without storing (Esc, "Cancelar"): the card part then stays pending
// and the form says so.

#include "core/EscritaEmDuvida.h"
#include "customers/ReceberCartao.h"
#include "platform/db/OperacaoUnica.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class Conexao;
}

class TFrmRecebimentoCartao : public QDialog {
    Q_OBJECT
public:
    // `pasta`: the till's folder, where a receivable whose COMMIT had no
    // answer waits until the look-up settles it (empty: the installation folder);
    // the form settles one left there before anything else. `operacao` and
    // `guardarChave`: as `usarOperacao`, known before that look-up, so that
    // the one left there is taken as this receivable only when it was stored
    // under this key (another settlement of the same launch and amount is
    // another receivable); without them, by the launch and the amount.
    TFrmRecebimentoCartao(db::Conexao& conexao, Currency valor, const QString& lancamento, const QDate& dataNegocio,
                          const QString& codigoOperador, QWidget* pai = nullptr, const QString& pasta = QString(),
                          const db::Operacao& operacao = db::Operacao(),
                          std::function<bool(const db::Operacao&)> guardarChave = {});

    QComboBox* cbxAdm = nullptr;
    QComboBox* CbxPessoa = nullptr;
    QComboBox* CbxTipo = nullptr;
    QComboBox* CbxParcelas = nullptr;
    QTableWidget* SgParcelas = nullptr;
    QLabel* lblValor = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    QString vLancamento;
    double vtx_Cartao = 0;

    void BtnConfirmarClick();
    // The receivable is stored under `operacao` (made by whoever asks for
    // it, before its own COMMIT: a second store of it fails on the key and
    // is told as already stored). Empty: one of its own. Whoever keeps that
    // key gives `guardarChave`: a key the form takes in its place (the first
    // one claimed by the look-up of a store in doubt, which gives a new one)
    // is handed to it before it can be stored under, and as soon as the
    // form takes it, so that a stop at any point finds the receivable by the
    // key it is stored under; false (not kept): nothing is stored under it.
    void usarOperacao(const db::Operacao& operacao,
                      std::function<bool(const db::Operacao&)> guardarChave = {});
    // The instalments as the grid shows them; a cell that is not a number or
    // a date gives a message in `erro`.
    QList<TParcelaCartao> parcelasDaGrade(QString& erro) const;
    // Whether the receivable was stored.
    bool lancado() const { return lancado_; }
    // Its COMMIT had no answer and the look-up has not settled it: F2 only
    // looks it up again.
    bool emDuvida() const { return emDuvida_; }
    // The receivable this form is for: stored, in doubt (this one's COMMIT
    // had no answer, not another one's left by an earlier form), or not
    // stored.
    SituacaoRecebivel situacao() const;
    static QString nomeArquivoEmDuvida() { return QStringLiteral("RecebivelCartaoEmDuvida.txt"); }

public Q_SLOTS:
    void reject() override;

private:
    void preencherCartoes();
    void tipoMudou();
    void montarGrade();
    int codigoSelecionado(QComboBox* c) const;
    QString oRecebimento(Currency valor, const QString& lancamento) const;
    // True when settled (stored or not); `aoAbrir`: left by an earlier form.
    bool resolverEmDuvida(QDeadlineTimer prazo, bool aoAbrir);
    // Whether the receivable in doubt is the one this form is for (known by
    // its key when this one came with one: the same launch and amount may be
    // another settlement's receivable).
    bool duvidaEDesteRecebivel() const;
    // The key of `operacao_` handed to whoever keeps it, when it is not the
    // one kept there; true when kept (or nobody keeps it).
    bool levarChave();

    db::Conexao& conexao_;
    Currency valor_;
    QDate dataNegocio_;
    QString codigoOperador_;
    bool lancado_ = false;
    QString arquivoEmDuvida_;
    db::Operacao operacao_;     // the same for the retries of one receivable
    std::function<bool(const db::Operacao&)> guardarChave_;
    QString chaveGuardada_;     // the key whoever handed it keeps
    bool emDuvida_ = false;
    // What its file says of its COMMIT (a write found not stored is told by it).
    MomentoDaEscrita momentoEmDuvida_ = MomentoDaEscrita::CommitSemResposta;
    QString chaveEmDuvida_;     // the key it was stored under when its COMMIT had no answer
    bool duvidaDesteForm_ = false;   // left by this form's own F2 (not read from its file)
    Currency valorEmDuvida_;
    QString lancamentoEmDuvida_;
};

// Opens the form modally for the card part of a settlement stored under
// `lancamento`; what became of the receivable when the operator left it
// (stored, in doubt, or not stored: pending).
SituacaoRecebivel GeraReceberCartao(db::Conexao& conexao, Currency valor, const QString& lancamento,
                                    const QDate& dataNegocio, const QString& codigoOperador, QWidget* pai = nullptr,
                                    const db::Operacao& operacao = db::Operacao(),
                                    const std::function<bool(const db::Operacao&)>& guardarChave = {});
