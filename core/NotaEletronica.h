#pragma once
// The recipient of the document in progress: the customer of a sale or the
// default consumer. The sale screen keeps one at a time and discards it with
// the screen reset.

#include <QString>

#include <memory>

// A state's letters as every comparison and look-up takes them: trimmed, in
// capitals ('sp ' of another program is SP). The table Estado is searched as
// UPPER(RTRIM(dsUF)) = the state so taken; the shop's state in the settings
// and a person's or a launch's state are read by it.
QString siglaEstado(const QString& uf);

// The arguments of NovoDestinatario by name.
struct DadosDestinatario {
    QString CNPJ;
    QString CPF;
    QString idEstrangeiro;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    QString cMun;
    QString xMun;
    QString UF;
    QString CEP;
    QString cPais;
    QString xPais;
    QString fone;
    QString indIEDest;
    QString IE;
    QString ISUF;
    QString IM;
    QString eMail;
    QString observacao;
    QString codigo;
    QString tipoDestinatario;
    QString tipoCliente;
    QString codigoVendedor;
    bool comprarNoCrediario = false;
    int indFinal = 0;
    int idDest = 0;
};

class TDestinatario2G {
public:
    // The recipient with every field set from the arguments: _CNPJ, _CPF,
    // _fone, _IE and _IM keep only their digits; _xNome, _xLgr, _xCpl,
    // _xBairro, _xMun and _xPais lose their accents and have "&", "<" and ">"
    // turned into blanks; every other text is kept as given (the CEP too).
    static std::unique_ptr<TDestinatario2G> NovoDestinatario(
        const QString& CNPJ, const QString& CPF, const QString& idEstrangeiro, const QString& xNome,
        const QString& xLgr, const QString& nro, const QString& xCpl, const QString& xBairro, const QString& cMun,
        const QString& xMun, const QString& UF, const QString& CEP, const QString& cPais, const QString& xPais,
        const QString& fone, const QString& indIEDest, const QString& IE, const QString& ISUF, const QString& IM,
        const QString& eMail, const QString& observacao, const QString& codigo, const QString& tipoDestinatario,
        const QString& tipoCliente, const QString& codigoVendedor, bool comprarNoCrediario, int indFinal,
        int idDest);
    static std::unique_ptr<TDestinatario2G> NovoDestinatario(const DadosDestinatario& dados);

    QString _CNPJ;
    QString _CPF;
    QString _idEstrangeiro;
    QString _xLgr;
    QString _nro;
    QString _xCpl;
    QString _xBairro;
    QString _cMun;
    QString _xMun;
    QString _CEP;
    QString _cPais;
    QString _xPais;
    QString _fone;
    QString _indIEDest;  // "1" contributor, "2" exempt, "9" non-contributor
    QString _ISUF;
    QString _IM;
    QString _CODIGO;     // person code
    QString _xNome;
    QString _UF;
    QString _IE;
    QString _observacao;
    QString _tipoDestinatario;
    QString _tipoCliente;
    QString _eMail;
    QString _codigoVendedor;
    bool _comprarAPrazo = false;
    int _indFinal = 0;   // 1 final consumer, 0 not
    int _idDest = 0;     // 1 within the state, 2 interstate
};
