#pragma once
// A command that checks many rows (every ticked row of a list) reads the rights row of
// the user's group once: while an object of this class lives, the record checks of the
// data module (CanEditRecord, CanReadRecord) keep each group's scopes of a module after
// the first read, instead of reading them again for each row. Objects may nest; the
// outermost one forgets the scopes when it goes.
class TRightsReadOnce {
public:
    TRightsReadOnce();
    ~TRightsReadOnce();
    TRightsReadOnce(const TRightsReadOnce&) = delete;
    TRightsReadOnce& operator=(const TRightsReadOnce&) = delete;

private:
    bool m_outermost;
};
