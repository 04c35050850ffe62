    3e30:	push   %r14
    3e32:	push   %r13
    3e34:	mov    $0xc8,%r13d
    3e3a:	push   %r12
    3e3c:	mov    %rdi,%r12
    3e3f:	push   %rbp
    3e40:	mov    %rsi,%rbp
    3e43:	push   %rbx
    3e44:	mov    $0x1,%ebx
    3e49:	sub    $0x20,%rsp
    3e4d:	nopl   (%rax)
    3e50:	mov    %r13d,%eax
    3e53:	cmp    %ebx,%eax
    3e55:	jl     3eee <RunLongWorkload+0xbe>
    3e5b:	cmpq   $0x0,0x10(%rbp)
    3e60:	je     3efb <RunLongWorkload+0xcb>
    3e66:	mov    %rbp,%rdi
    3e69:	call   *0x18(%rbp)
    3e6c:	imul   $0xcccccccd,%ebx,%eax
    3e72:	add    $0x19999998,%eax
    3e77:	ror    %eax
    3e79:	cmp    $0x19999998,%eax
    3e7e:	jbe    3eb0 <RunLongWorkload+0x80>
    3e80:	mov    $0x7d00,%ecx
    3e85:	mov    $0x1,%eax
    3e8a:	xor    %edx,%edx
    3e8c:	jmp    3e9e <RunLongWorkload+0x6e>
    3e8e:	xchg   %ax,%ax
    3e90:	add    $0x1,%edx
    3e93:	jo     2318 <RunLongWorkload [clone .cold]>
    3e99:	add    $0x1,%eax
    3e9c:	jo     3f05 <RunLongWorkload+0xd5>
    3e9e:	cmp    %eax,%ecx
    3ea0:	jge    3e90 <RunLongWorkload+0x60>
    3ea2:	add    $0x1,%ebx
    3ea5:	jno    3e50 <RunLongWorkload+0x20>
    3ea7:	jmp    2318 <RunLongWorkload [clone .cold]>
    3eac:	nopl   0x0(%rax)
    3eb0:	mov    %rsp,%r14
    3eb3:	mov    %ebx,%esi
    3eb5:	mov    %r14,%rdi
    3eb8:	call   3bd0 <std::string PassText<int>(int)>
    3ebd:	cmpq   $0x0,0x10(%r12)
    3ec3:	je     3f00 <RunLongWorkload+0xd0>
    3ec5:	mov    %r14,%rsi
    3ec8:	mov    %r12,%rdi
    3ecb:	call   *0x18(%r12)
    3ed0:	mov    (%rsp),%rdi
    3ed4:	lea    0x10(%rsp),%rax
    3ed9:	cmp    %rax,%rdi
    3edc:	je     3e80 <RunLongWorkload+0x50>
    3ede:	mov    0x10(%rsp),%rax
    3ee3:	lea    0x1(%rax),%rsi
    3ee7:	call   2170 <operator delete(void*, unsigned long)@plt>
    3eec:	jmp    3e80 <RunLongWorkload+0x50>
    3eee:	add    $0x20,%rsp
    3ef2:	pop    %rbx
    3ef3:	pop    %rbp
    3ef4:	pop    %r12
    3ef6:	pop    %r13
    3ef8:	pop    %r14
    3efa:	ret
    3efb:	call   2070 <std::__throw_bad_function_call()@plt>
    3f00:	call   2070 <std::__throw_bad_function_call()@plt>
    3f05:	jmp    2318 <RunLongWorkload [clone .cold]>
    3f0a:	mov    %rax,%rbx
    3f0d:	jmp    231d <RunLongWorkload [clone .cold]+0x5>
    3f12:	data16 cs nopw 0x0(%rax,%rax,1)
    3f1d:	nopl   (%rax)
0000000000002318 <RunLongWorkload [clone .cold]>:
    2318:	call   2572 <RaiseOverflow()>
