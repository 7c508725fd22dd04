import type { Account } from '../wire-types';

// Only hashes live here. The demo passwords themselves are settings (demo-account.json,
// second-demo-account.json) that the start script prints; `start.sh --hash-password` makes a new hash when it is changed.
export const accounts: Account[] = [
  {
    id: 1,
    username: 'student',
    email: 'student@quillorn.test',
    passwordHash: 'scrypt$16384$8$1$hCDAjKawkEsR47MV0rrJTg==$sywUTlSBNh3zoTtn7+8qHxo/TL7mo1GsrfmkJFteETg=',
    // The server's own order, deliberately not the ascending order of the ids.
    courseIds: ['7', '12', '3', '21'],
  },
  {
    // A second student with a list of their own, to show that one student's list never
    // shows up for the next one on the same device.
    id: 2,
    username: 'second.student',
    email: 'second.student@quillorn.test',
    passwordHash: 'scrypt$16384$8$1$vU9onroO5V6KIAC3IF0vOA==$2NeeiLvlTq89dloAj9HEG0a6AV3htwijPoG6BXHE13U=',
    courseIds: ['40', '21'],
  },
];
