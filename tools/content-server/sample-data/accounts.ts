import type { Account } from '../wire-types';

// Only hashes live here. The demo password itself is a setting (demo-account.json) that the
// start script prints; `start.sh --hash-password` makes a new hash when it is changed.
export const accounts: Account[] = [
  {
    id: 1,
    username: 'student',
    email: 'student@quillorn.test',
    passwordHash: 'scrypt$16384$8$1$hCDAjKawkEsR47MV0rrJTg==$sywUTlSBNh3zoTtn7+8qHxo/TL7mo1GsrfmkJFteETg=',
    // The server's own order, deliberately not the ascending order of the ids.
    courseIds: ['7', '12', '3', '21'],
  },
];
