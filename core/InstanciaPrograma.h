#pragma once
// The register of the running copies of the program: at most two copies per
// installation's parent folder, never two on the same database.
//
// Two files in the parent folder of the installation folder:
// - KELV100.ini, sections [BANCO_EM_USO_1] and [BANCO_EM_USO_2], key "nome":
//   the database of the copy in each slot;
// - KELV100.lock, whose two first bytes are the two slots: a running copy
//   holds a lock on the byte of its slot for as long as it runs. The locks
//   belong to the open file, so the system drops them when the process ends,
//   however it ends: a killed copy never leaves a slot taken.
//
// A slot counts as taken only while some copy holds its lock; a name left in
// KELV100.ini by a copy that has ended is not looked at. Taking a slot is
// atomic, so two copies started at the same moment never get the same slot.
// A copy whose name could not be written (a full disk, a file that does not
// take the write) runs all the same, and holds the byte 3 + slot of
// KELV100.lock for as long as it runs: the name KELV100.ini shows in its slot
// is then another copy's, old, and the other copies take that copy's
// database as unknown.

#include <QString>

class TInstanciaPrograma {
public:
    // `pastaInstalacao`: the installation folder; the files live in its parent.
    explicit TInstanciaPrograma(const QString& pastaInstalacao);
    ~TInstanciaPrograma();
    TInstanciaPrograma(const TInstanciaPrograma&) = delete;
    TInstanciaPrograma& operator=(const TInstanciaPrograma&) = delete;

    QString caminhoIni() const;      // <parent>/KELV100.ini
    QString caminhoTrava() const;    // <parent>/KELV100.lock

    // Takes a free slot for this copy and answers how many other copies run:
    // 0 or 1 (this copy now holds a slot), or 2 (both slots are held by other
    // copies and this copy holds none). Calling it again while a slot is held
    // answers again without taking another. Any failure (the folder cannot be
    // written) answers 0 and holds nothing.
    int contarInstanciasAbertas();

    // True when the database name equals the "nome" of a slot held by another
    // copy (compared ignoring case and trailing blanks). False when the file
    // cannot be read.
    bool bancoJaEmUso(const QString& nomeBanco) const;

    // True when a slot is held by another copy that could not write its
    // database's name: the name in its slot is not that copy's.
    bool bancoDeOutraCopiaDesconhecido() const;

    // Writes the database name into the slot this copy holds, checking
    // again, in the same step and under the register's own lock, that the
    // other slot's copy (one that started meanwhile) does not name it: then
    // nothing is written and the answer is false (the caller refuses to
    // run). The same when the other slot's copy could not write its name
    // (bancoDeOutraCopiaDesconhecido). The other slot's name is emptied only
    // when no copy holds it now (`instancias`, the count made earlier, may be
    // out of date). With no slot held nothing is written. A write that fails
    // does not stop this copy (true): its slot is marked as of an unknown
    // database (see above) and the failure goes to the program's log.
    bool registrarBancoEmUso(int instancias, const QString& nomeBanco);

    // The slot this copy holds: 1, 2, or 0 for none.
    int slot() const { return slot_; }
    // Gives the slot back (the end of the process does the same).
    void liberar();

private:
    // Whether another holder has the lock of the slot (1 or 2).
    bool slotOcupadoPorOutro(int slot) const;
    // Whether another holder marks the slot's name as not written.
    bool nomeNaoGravadoPorOutro(int slot) const;
    // Holds (or gives back) this copy's mark of a name not written.
    void marcarNomeNaoGravado(bool marcar);
    // The register's own lock (the third byte), held while its file is read
    // and written; waits at most a few seconds. False when not taken.
    bool travarRegistro(bool travar) const;

    QString pastaPai_;
    int descritor_ = -1;
    int slot_ = 0;
};

// The program's own register, for the installation folder in use (created on
// first use, kept until the process ends).
TInstanciaPrograma& instanciaDoPrograma();

// The count of the program's own register (see TInstanciaPrograma).
int contarInstanciasAbertas();
