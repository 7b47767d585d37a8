// Locks on open files that keep two writers of one file apart.
//
// The lock belongs to the open file (its description), not to the process
// or to a name: every name and hard link of the file meets it, closing
// another descriptor of the same file leaves it, and it dies with the last
// descriptor, so a crash never leaves a lock behind.  Only a descriptor
// open for writing can take it: whoever may not write a file cannot lock
// its writers out.
#pragma once

// Takes the write lock on the whole file, without waiting: 0, or the errno
// (EAGAIN when another holds it; ENOLCK, EINVAL or EOPNOTSUPP where the file
// system keeps no locks).
int lock_for_writing(int fd);
