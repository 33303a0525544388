P1 1
A B C D E F G H
1 2 3
