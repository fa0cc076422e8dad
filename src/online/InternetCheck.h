#pragma once

#include <QString>

// Whether the maker's servers can be reached: a GET of a known page with 10 s connect and
// read time-outs and no caching. Any answer counts (even an error status); no answer means
// offline. A success is remembered for the rest of the run, a failure is not.
class InternetCheck
{
public:
    explicit InternetCheck(QString _Url);

    // _UsarLembrado: a remembered success answers at once.
    bool Online(bool _UsarLembrado = true);
    const QString &Url() const { return FUrl; }

private:
    QString FUrl;
    bool FLembrado = false;
};
