/*
 * Keeps the details of an individual and those of a company side by side in one plain value class.
 * Setters store the text as given, without checking or formatting it, and nothing in the object
 * marks which of the two kinds it describes.
 */
#pragma once
#include <QDateTime>
#include <QString>

// The individual's or the company's own details of a person.
class TPessoaFisicaJuridica {
public:
    // The getters return references into the object: copy the value if it must outlive the object
    // or a later call to its setter.
    const QString& dsCPF() const { return FdsCPF; }
    void setDsCPF(const QString& v) { FdsCPF = v; }
    const QString& dsIdentidade() const { return FdsIdentidade; }
    void setDsIdentidade(const QString& v) { FdsIdentidade = v; }
    const QDateTime& dtNascimento() const { return FdtNascimento; }
    void setDtNascimento(const QDateTime& v) { FdtNascimento = v; }
    const QString& dsNaturalidade() const { return FdsNaturalidade; }
    void setDsNaturalidade(const QString& v) { FdsNaturalidade = v; }
    const QString& dsInscricaoEstadual() const { return FdsInscricaoEstadual; }
    void setDsInscricaoEstadual(const QString& v) { FdsInscricaoEstadual = v; }
    const QString& CGC() const { return FCGC; }
    void setCGC(const QString& v) { FCGC = v; }
    const QString& nmRazao() const { return FnmRazao; }
    void setNmRazao(const QString& v) { FnmRazao = v; }
    const QString& nmContato() const { return FnmContato; }
    void setNmContato(const QString& v) { FnmContato = v; }
    const QString& dsTelefContato() const { return FdsTelefContato; }
    void setDsTelefContato(const QString& v) { FdsTelefContato = v; }
    const QString& dsRamalContato() const { return FdsRamalContato; }
    void setDsRamalContato(const QString& v) { FdsRamalContato = v; }

private:
    // Texts start empty, so an unset field cannot be told from one stored empty.
    QString FdsCPF;
    QString FdsIdentidade;
    QDateTime FdtNascimento;  // invalid: no date
    QString FdsNaturalidade;
    QString FdsInscricaoEstadual;
    QString FCGC;
    QString FnmRazao;
    QString FnmContato;
    QString FdsTelefContato;
    QString FdsRamalContato;
};
