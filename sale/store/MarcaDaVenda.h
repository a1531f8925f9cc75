#pragma once
// What settles a sale's store after an answer was lost, in memory and in
// the mark beside the mirror files (EspelhoKEGravado.txt): the launch it
// reserved and the store's operation (platform/db/OperacaoUnica.h), with
// what the sale's event-log row needs when the next login finds it stored.

#include "core/EscritaEmDuvida.h"
#include "platform/db/OperacaoUnica.h"
#include "sale/store/ConfirmacaoLancamento.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <array>
#include <optional>

struct TMarcaVendaGravada : TLancamentoReservado {
    TMarcaVendaGravada() = default;
    explicit TMarcaVendaGravada(const TLancamentoReservado& l) : TLancamentoReservado(l) {}
    // The store's operation: its key and the server session it ran on.
    // Empty in a mark of an older version.
    db::Operacao operacao;
    Currency totalNF;   // the note's total
    int operador = 0;
    bool comPrevendas = false;
    // The panel ticket's number the sale took with its launch number (empty:
    // none), kept so that a sale found stored at the next login prints the
    // same ticket the customer waits for. Empty in a mark of an older version.
    QString senhaPainel;
    // The comandas the sale finished, to be let out at the turnstile (none:
    // empty), kept for the same reason. Empty in a mark of an older version.
    QList<int> comandasParaLiberar;
    // The drawer's pulse of a paid sale, a step after the commit like the
    // order: due (the sale pulses it before its mark goes), being pulsed
    // (written again right before the pulse: the drawer may have opened), or
    // none (a sale that opens no drawer; a mark of an older version).
    enum class Gaveta { Nenhuma, PorAbrir, Pulsando };
    Gaveta gaveta = Gaveta::Nenhuma;
    // What the mark knows of its COMMIT: written before it (every mark the
    // store writes), or written again when its answer was lost; a mark of an
    // older version knows neither. A launch found not stored is told by it.
    MomentoDaEscrita momento = MomentoDaEscrita::AntesDoCommit;
    // A mark of the old three-field form: only the number, the status and
    // the customer are known (the till is the reader's).
    bool formaAntiga = false;
};

// The look-up of a sale's store: by its operation when the mark names one
// (consultarEscrita: the old session ended first, then the key read, all
// within `prazo`; where the old session cannot be ended, behind a connection
// pooler, the key claimed instead); a mark of an older version by its launch
// (confirmarLancamento; the old three-field form by number, customer and
// status, with no other till's rows). Throws when it cannot tell yet. A sale
// found not stored by claiming its key leaves `marca` with a new operation:
// a store tried again takes that one (under the claimed key it would read as
// stored and store nothing).
TSituacaoLancamento confirmarVenda(db::Conexao& conexao, TMarcaVendaGravada& marca, QDeadlineTimer prazo);
TSituacaoLancamento confirmarVenda(db::Conexao& conexao, TMarcaVendaGravada& marca);

// The mark's file, kept as every write in doubt is (core/EscritaEmDuvida.h,
// TArquivoEmDuvida): one line (sale/store/EspelhoVenda.h) in Windows-1252,
// written whole or not at all right before the commit. Throws Excecao when
// it cannot be written (the store then rolls back).
void guardarMarcaVendaGravada(const QString& caminho, const TMarcaVendaGravada& marca);
// The mark of the file; none without a file. Throws Excecao when it cannot be
// read, holds no line or its line is not a mark.
std::optional<TMarcaVendaGravada> lerArquivoMarcaVendaGravada(const QString& caminho);
// False (and the program's log) when it is there and cannot be removed.
bool apagarMarcaVendaGravada(const QString& caminho);

// A sale's mark written as guardarMarcaVendaGravada writes it (on disk
// before the call returns), but not again when the file is still the one
// this object wrote with the same line: the mark written before the
// counter's lock is then not written again under it.
class TMarcaNoDisco {
public:
    // True when it wrote the file; throws as guardarMarcaVendaGravada does.
    bool gravar(const QString& caminho, const TMarcaVendaGravada& marca);

private:
    QString caminho_;
    QString linha_;
    // What the file was right after this object wrote it: device, inode,
    // size, modification time.
    std::optional<std::array<qint64, 4>> estado_;
};
